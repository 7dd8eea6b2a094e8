// The Qt window held to the form description both windows share (app/FormDescription.h):
// every control of the description is on the form built from Unit1.ui with its class,
// parent, place, size, caption, hint, help context and starting state; the tab order
// follows the description's; the form and its non-visual components have its settings.
#include <QTest>

#include "app/AppLook.h"
#include "app/FormDescription.h"
#include "app/Unit1.h"
#include "vcl/Application.h"

#include <map>

namespace {

using plavun::app::ControlDescription;
using plavun::app::ControlKind;

// The length goes along because a string_view need not end in a null.
QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

const char* ClassOf(ControlKind kind) {
    switch (kind) {
    case ControlKind::GroupBox:
        return "TRzGroupBox";
    case ControlKind::ButtonEdit:
        return "TRzButtonEdit";
    case ControlKind::CheckBox:
        return "TRzCheckBox";
    case ControlKind::CheckList:
        return "TRzCheckList";
    case ControlKind::Button:
        return "TRzButton";
    }
    // Reached only by a kind the switch does not list; the empty name matches no class, so the
    // comparison of classes fails for it.
    return "";
}

// The description's controls in the order Tab visits them: each parent's controls by
// their tab order, a container's own controls right after it.
void TabOrder(std::string_view parent, std::vector<const ControlDescription*>& out) {
    // These pointers, and those in out, point into the description's own Controls and hold only as
    // long as that list does.
    std::vector<const ControlDescription*> children;
    for (const ControlDescription& control : plavun::app::Form1Description().Controls) {
        if (control.Parent == parent) {
            children.push_back(&control);
        }
    }
    // A stable sort, so controls with equal tab order keep the order in which the description
    // lists them.
    std::stable_sort(children.begin(), children.end(),
                     [](const auto* a, const auto* b) { return a->TabOrder < b->TabOrder; });
    for (const ControlDescription* control : children) {
        // A group box takes no place of its own in the result, but its children are still visited
        // below. Two boxes at the top level with two controls each give four entries: the first
        // box's two, then the second's.
        if (control->Kind != ControlKind::GroupBox) {
            out.push_back(control);
        }
        // Goes one level down by using the control's name as the parent; a control that is
        // nobody's parent adds nothing and ends the recursion.
        TabOrder(control->Name, out);
    }
}

} // namespace

class FormDescriptionTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and each data row, and cleanup() after it, so
    // no test sees a form that another has changed.
    void init() {
        form_ = std::make_unique<TForm1>();
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    }
    void cleanup() { form_.reset(); }

    void everyControlIsAsDescribed_data() {
        QTest::addColumn<int>("index");
        const auto& controls = plavun::app::Form1Description().Controls;
        for (std::size_t i = 0; i < controls.size(); ++i) {
            // The string supplies the ending null that newRow needs; the tag is copied, so the
            // temporary may go at the end of the statement.
            QTest::newRow(std::string(controls[i].Name).c_str()) << int(i);
        }
    }
    void everyControlIsAsDescribed() {
        QFETCH(int, index);
        const ControlDescription& d = plavun::app::Form1Description().Controls[std::size_t(index)];
        auto* control = form_->findChild<QWidget*>(Text(d.Name));
        QVERIFY(control != nullptr);
        // className() names the most derived class that has Q_OBJECT; a control class without the
        // macro would report its base here and fail.
        QCOMPARE(QString::fromLatin1(control->metaObject()->className()),
                 QString::fromLatin1(ClassOf(d.Kind)));
        // An empty Parent stands for the form itself, whose object name is TForm1.
        QCOMPARE(control->parentWidget()->objectName(),
                 d.Parent.empty() ? QStringLiteral("TForm1") : Text(d.Parent));
        // Both sides are relative to the parent, so a control in a group box is measured from the
        // box's corner, not the window's.
        QCOMPARE(control->geometry(), QRect(d.Left, d.Top, d.Width, d.Height));
        if (auto* group = qobject_cast<QGroupBox*>(control)) {
            QCOMPARE(group->title(), Text(d.Caption));
        } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            QCOMPARE(button->text(), Text(d.Caption));
            QCOMPARE(button->isChecked(), d.Checked);
        } else {
            // Neither a group box nor a button, so there is no caption to compare with and the
            // description must not give one.
            QVERIFY(d.Caption.empty());
        }
        QCOMPARE(control->toolTip(), Text(d.Hint));
        QCOMPARE(plavun::vcl::HelpContextOf(control), d.HelpContext);
    }

    void theTabOrderIsTheDescriptions() {
        std::vector<const ControlDescription*> order;
        TabOrder("", order);
        QVERIFY(!order.empty());
        // The walk starts at the description's first control instead of the one with the focus, so
        // it does not depend on the window being active.
        QWidget* first = form_->findChild<QWidget*>(Text(order.front()->Name));
        QWidget* widget = first;
        for (const ControlDescription* expected : order) {
            QCOMPARE(widget->objectName(), Text(expected->Name));
            // The next control that takes the focus by Tab (inner parts skipped).
            do {
                // The focus chain is a ring. Moving before testing guarantees progress, and
                // stopping at the first control ends the walk even when nothing else takes Tab;
                // the next name comparison then fails.
                widget = widget->nextInFocusChain();
            } while (widget != first && (widget->focusPolicy() & Qt::TabFocus) != Qt::TabFocus);
        }
        // After the last expected control the walk must be back at its start; a control that takes
        // Tab but is not in the description would be found here instead.
        QCOMPARE(widget, first);
    }

    void theFormAndItsComponentsHaveTheDescriptionsSettings() {
        const plavun::app::FormDescription& d = plavun::app::Form1Description();
        QCOMPARE(form_->windowTitle(), Text(d.Caption));
        QCOMPARE(form_->size(), QSize(d.ClientWidth, d.ClientHeight));
        // Taken from the form's property and not from pos(), so the place where the window really
        // opened has no part in this check.
        QCOMPARE(form_->property("FormPosition").toPoint(), QPoint(d.Left, d.Top));
        QCOMPARE(form_->font().family(), Text(d.FontName));
        QCOMPARE(form_->font().pointSize(), d.FontPoints);
        QCOMPARE(form_->ZarnDirScanner1.Recursive, d.ScannerRecursive);
        QCOMPARE(form_->RzBalloonHints1.HintPause, d.HintPause);
        QCOMPARE(form_->RzBalloonHints1.HintShortPause, d.HintShortPause);
        QCOMPARE(form_->RzBalloonHints1.HintHidePause, d.HintHidePause);
        QCOMPARE(form_->RzBalloonHints1.CaptionWidth, d.HintCaptionWidth);
        QCOMPARE(form_->RzCheckList1->ItemHeight(), d.CheckListItemHeight);
        QCOMPARE(TRzButtonEdit::kAltButtonSize, d.AltButtonSize);
        QCOMPARE(form_->LMDBrowseDlg1.CaptionTitle, Text(d.BrowseCaptionTitle));
        QCOMPARE(form_->LMDBrowseDlg1.Caption, Text(d.BrowseCaption));
        // property() gives an invalid value for an unknown name, which reads as an empty string,
        // so a mistyped name fails unless the description's text is empty too.
        QCOMPARE(form_->property("LMDBrowseDlg1.StartFolder").toString(),
                 Text(d.BrowseStartFolder));
        QCOMPARE(form_->property("LMDBrowseDlg1.Options").toString(), Text(d.BrowseOptions));
    }

private:
    std::unique_ptr<TForm1> form_;
};

int main(int argc, char** argv) {
    plavun::vcl::Application application(argc, argv);
    application.SetTitle(QStringLiteral("Plavun"));
    // Set before qExec, since init() builds the form from there and widgets need the application
    // object first.
    plavun::app::UseClassicLook(application);
    FormDescriptionTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "FormDescriptionTest.moc"
