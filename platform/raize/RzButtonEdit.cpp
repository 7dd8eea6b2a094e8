// Stand-in for Raize Components' TRzButtonEdit.
#include "raize/RzButtonEdit.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionToolButton>
#include <QStylePainter>

#include "raize/RzFlatPaint.h"
#include "translit/HostNames.h"

namespace {

// The one-pixel frame, and the gap between the frame and the button.
constexpr int kFrame = 1;
constexpr int kGap = 1;

// The alternate button: the style's flat tool button, with its glyph drawn at its own
// size (the style would shrink a 16 x 16 glyph to fit inside its 17 x 17 frame).
class FolderButton final : public QToolButton {
public:
    using QToolButton::QToolButton;

protected:
    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        QStyleOptionToolButton option;
        initStyleOption(&option);
        option.icon = QIcon();
        option.text.clear();
        painter.drawComplexControl(QStyle::CC_ToolButton, option);

        const QPixmap glyph =
            icon().pixmap(iconSize(), isEnabled() ? QIcon::Normal : QIcon::Disabled);
        const QSize size = glyph.deviceIndependentSize().toSize();
        QPoint at((width() - size.width()) / 2, (height() - size.height()) / 2);
        if (option.state & (QStyle::State_Sunken | QStyle::State_On)) {
            at += QPoint(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this),
                         style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this));
        }
        painter.drawPixmap(at, glyph);
    }
};

} // namespace

TRzButtonEdit::TRzButtonEdit(QWidget* parent)
    : QLineEdit(parent), altButton_(new FolderButton(this)) {
    setFrame(false);
    altButton_->setObjectName(QStringLiteral("AltButton"));
    altButton_->setAutoRaise(true);
    altButton_->setFocusPolicy(Qt::NoFocus);
    altButton_->setCursor(Qt::ArrowCursor);
    altButton_->setIcon(plavun::raize::FolderGlyph());
    altButton_->setIconSize(QSize(16, 16));
    altButton_->setFixedSize(kAltButtonSize, kAltButtonSize);
    altButton_->installEventFilter(this);

    connect(altButton_, &QToolButton::pressed, this, &TRzButtonEdit::AltButtonPressed);
    connect(altButton_, &QToolButton::clicked, this, &TRzButtonEdit::AltBtnClick);
    PlaceAltButton();
}

void TRzButtonEdit::SetHostText(const std::string& hostPath) {
    const std::string shown = plavun::translit::DisplayUtf8(hostPath);
    hostShown_ = QString::fromUtf8(shown.data(), qsizetype(shown.size()));
    hostBytes_ = hostPath;
    hasHostBytes_ = true;
    setText(hostShown_);
}

std::string TRzButtonEdit::HostText() const {
    // The display form of a legacy or control-character name is not its bytes: it stays
    // the folder that was picked for as long as the text is the same, however it was
    // edited on the way.
    if (hasHostBytes_ && text() == hostShown_) {
        return hostBytes_;
    }
    const QByteArray utf8 = text().toUtf8();
    return {utf8.constData(), std::size_t(utf8.size())};
}

void TRzButtonEdit::AltButtonPressed() {
    setFocus(Qt::MouseFocusReason);
    selectAll();
}

void TRzButtonEdit::keyPressEvent(QKeyEvent* event) {
    const bool plainF2 =
        event->key() == Qt::Key_F2 && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plainF2 && !altButton_->isHidden() && altButton_->isEnabled()) {
        event->accept();
        emit AltBtnClick();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TRzButtonEdit::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    PlaceAltButton();
}

void TRzButtonEdit::paintEvent(QPaintEvent* event) {
    QLineEdit::paintEvent(event);
    QPainter painter(this);
    plavun::raize::DrawFlatFrame(painter, rect(), palette());
}

bool TRzButtonEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == altButton_ &&
        (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)) {
        PlaceAltButton();
    }
    return QLineEdit::eventFilter(watched, event);
}

// The button sits inside the frame at the right end, centred vertically; the text's
// right margin keeps it clear of the button.
void TRzButtonEdit::PlaceAltButton() {
    const int x = width() - kFrame - kGap - altButton_->width();
    altButton_->move(x, (height() - altButton_->height()) / 2);
    const int right = altButton_->isHidden() ? kFrame : width() - x;
    setTextMargins(kFrame, kFrame, right, kFrame);
}
