// The program started where no window can open: one line on standard error that
// points to plavun-cli, and exit status 1, never Qt's abort.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <gtest/gtest.h>

namespace {

struct Start {
    const char* name;
    QString display; // DISPLAY; empty for none
    bool tried;      // Qt gets as far as trying its platform
};
void PrintTo(const Start& s, std::ostream* os) {
    *os << s.name;
}

class NoDisplay : public testing::TestWithParam<Start> {};

TEST_P(NoDisplay, SaysSoInOneLineAndExitsWithOne) {
    const Start& start = GetParam();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM",
                             "XDG_SESSION_TYPE", "XDG_RUNTIME_DIR"}) {
        environment.remove(QString::fromLatin1(name));
    }
    if (!start.display.isEmpty()) {
        environment.insert(QStringLiteral("DISPLAY"), start.display);
    }
    QProcess window;
    window.setProcessEnvironment(environment);
    window.start(QStringLiteral(PLAVUN_WINDOW_PATH), {});
    ASSERT_TRUE(window.waitForFinished(30000));
    EXPECT_EQ(window.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(window.exitCode(), 1);
    const QString err = QString::fromUtf8(window.readAllStandardError());
    const QStringList lines = err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    // The last line is the program's own; before it Qt may have said why it gave up.
    EXPECT_TRUE(lines.last().startsWith(QStringLiteral("plavun: okno sa "))) << err.toStdString();
    EXPECT_TRUE(lines.last().contains(QStringLiteral("plavun-cli"))) << err.toStdString();
    if (!start.tried) {
        EXPECT_EQ(lines.size(), 1) << err.toStdString();
    }
    EXPECT_TRUE(window.readAllStandardOutput().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Starts, NoDisplay,
    testing::Values(Start{"NoDisplayAtAll", QString(), false},
                    Start{"DisplayWithNoServer", QStringLiteral(":987"), true}),
    [](const testing::TestParamInfo<Start>& info) { return std::string(info.param.name); });

} // namespace
