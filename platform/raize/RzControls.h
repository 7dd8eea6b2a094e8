#pragma once
// Stand-ins for the Raize Components controls the main window is built from: thin
// classes over Qt widgets with the flat looks the window wants. Each constructor has
// the (QWidget* parent) form that Qt Designer forms use.

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QToolButton>
#include <string>

class TCheckListData;

// A group box with a flat one-pixel frame on all four sides and its caption on top.
class TRzGroupBox : public QGroupBox {
    Q_OBJECT
public:
    explicit TRzGroupBox(QWidget* parent = nullptr);
};

// A flat check box.
class TRzCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit TRzCheckBox(QWidget* parent = nullptr);
};

// A flat push button that draws no focus rectangle.
class TRzButton : public QPushButton {
    Q_OBJECT
public:
    explicit TRzButton(QWidget* parent = nullptr);
};

// An edit field with a flat frame and one embedded button, the alternate button: a
// flat 17 x 17 folder button at the right end (the text never runs under it). A left
// press on it focuses the field and selects its text; release over it, or F2 without
// modifiers while the field has the focus, emits AltBtnClick.
//
// The field can carry the exact bytes of a host path beside its text: SetHostText
// shows the path in its display form and keeps the bytes until the user edits the
// text; HostText gives those bytes, or the text in UTF-8 once edited.
class TRzButtonEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TRzButtonEdit(QWidget* parent = nullptr);

    QToolButton* AltButton() const { return altButton_; }
    void SetHostText(const std::string& hostPath);
    std::string HostText() const;

signals:
    void AltBtnClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QToolButton* altButton_;
    std::string hostBytes_;
    bool hasHostBytes_ = false;
};

// A list with a two-state check box per item and a flat frame, a view over a
// TCheckListData held outside the widget. Item texts are shown as plain text in their
// display form; item height is 15 pixels. A click on an item's box, or Space on the
// current item, toggles it.
class TRzCheckList : public QListView {
    Q_OBJECT
public:
    explicit TRzCheckList(QWidget* parent = nullptr);
    ~TRzCheckList() override;

    // The list's items; the list creates and owns one of its own.
    TCheckListData& Items();

private:
    class ItemModel;
    ItemModel* model_;
};
