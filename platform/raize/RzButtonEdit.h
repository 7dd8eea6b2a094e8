#pragma once
// Stand-in for Raize Components' TRzButtonEdit: an edit field with an embedded button.

#include <QLineEdit>
#include <QToolButton>
#include <string>

// An edit field with a flat frame and one embedded button, the alternate button: a
// flat 17 x 17 folder button at the right end (the text never runs under it). A left
// press on it focuses the field and selects its text; release over it, or F2 without
// modifiers while the field has the focus, emits AltBtnClick.
//
// The field can carry the exact bytes of a host path beside its text: SetHostText
// shows the path in its display form and keeps the bytes with that text; HostText
// gives those bytes for as long as the field shows that text (edits that leave it as
// it was, a letter typed and taken back, included), and the text in UTF-8 otherwise.
class TRzButtonEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TRzButtonEdit(QWidget* parent = nullptr);

    // The alternate button. It carries the folder glyph from the start; hiding it gives
    // its room back to the text, disabling it also stops F2.
    QToolButton* AltButton() const { return altButton_; }
    static constexpr int kAltButtonSize = 17;

    // Shows the path in its display form and keeps its bytes with that text.
    void SetHostText(const std::string& hostPath);
    // The kept bytes while the field shows the text they were shown as; else the text
    // in UTF-8.
    std::string HostText() const;

signals:
    void AltBtnClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PlaceAltButton();
    void AltButtonPressed();

    QToolButton* altButton_;
    std::string hostBytes_;
    QString hostShown_; // the text hostBytes_ were shown as
    bool hasHostBytes_ = false;
};
