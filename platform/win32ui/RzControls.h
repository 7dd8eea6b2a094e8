#pragma once
// Raize Components' controls on Windows, over the system's own controls: the flat group
// box (a container of its own, whose frame and caption it paints), the push button
// (drawn flat, no focus rectangle), the check box (the system's, drawn flat), the edit field with
// its folder button, and the check list (an owner-data list view over a CheckListData, so a million
// items cost no more than their data). Each constructor takes the parent first.

#include "checklist/CheckListData.h"
#include "win32ui/Control.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// A group box with a flat one-pixel frame on all four sides in the button-shadow colour
// and its caption at the top left over the frame line; the controls inside it are its
// children, reached by Tab as those of a dialog box.
class TRzGroupBox : public plavun::win32ui::Control {
public:
    TRzGroupBox(Control* parent, std::string name, std::string_view caption);

    // Where the caption sits (empty when there is none) and the frame, in client pixels.
    plavun::win32ui::Rect CaptionRect() const;
    plavun::win32ui::Rect FrameRect() const;

protected:
    bool WndProc(plavun::win32ui::Message& message) override;
};

// A push button drawn flat: the button face with a one-pixel frame (darker while it has
// the focus), no focus rectangle; its access key and Space press it.
class TRzButton : public plavun::win32ui::Control {
public:
    TRzButton(Control* parent, std::string name, std::string_view caption);

    std::function<void()> OnClick;

protected:
    bool Notified(plavun::win32ui::Message& message) override;
};

// A check box with two states, drawn flat: a flat square with a one-pixel frame; its
// access key and Space toggle it.
class TRzCheckBox : public plavun::win32ui::Control {
public:
    TRzCheckBox(Control* parent, std::string name, std::string_view caption);

    bool Checked() const { return checked_; }
    void SetChecked(bool checked);

protected:
    bool WndProc(plavun::win32ui::Message& message) override;
    bool Notified(plavun::win32ui::Message& message) override;

private:
    bool checked_ = false;
};

// An edit field with a flat frame and one embedded button, the alternate button: a flat
// 17 x 17 folder button at the right end (the text never runs under it). A left press on
// it focuses the field and selects its text; release over it, or F2 without Shift, Ctrl
// or Alt while the field has the focus, runs OnAltBtnClick.
//
// The field can carry the exact bytes of a host path beside its text: SetHostText shows
// the path in its display form and keeps the bytes until the text is changed otherwise;
// HostText gives those bytes, or the text in UTF-8.
class TRzButtonEdit : public plavun::win32ui::Control {
public:
    TRzButtonEdit(Control* parent, std::string name);
    ~TRzButtonEdit() override;

    static constexpr int kAltButtonSize = 17;
    std::function<void()> OnAltBtnClick;

    void SetHostText(const std::string& hostPath);
    std::string HostText() const;

    // The folder button's window.
    void* AltButton() const;
    std::vector<void*> HintWindows() const override;

protected:
    bool WndProc(plavun::win32ui::Message& message) override;
    bool Notified(plavun::win32ui::Message& message) override;
    void DpiChanged() override;

private:
    class FolderButton;
    FolderButton* button_ = nullptr; // owned as a child control
    std::string hostBytes_;
    bool hasHostBytes_ = false;
    bool settingHostText_ = false;
};

// A list with a two-state check box per item and a flat frame, a view over the
// CheckListData it holds. Item texts show in their display form, painted left to right
// whatever their script, shortened in the middle when too long for the list; items are
// 15 pixels high. A click on an item's box, or Space on the current item, toggles it.
class TRzCheckList : public plavun::win32ui::Control,
                     private plavun::checklist::CheckListData::Listener {
public:
    TRzCheckList(Control* parent, std::string name);
    ~TRzCheckList() override;

    plavun::checklist::CheckListData& Items() { return items_; }
    const plavun::checklist::CheckListData& Items() const { return items_; }

    static constexpr int kDefaultItemHeight = 15;
    // At 96 DPI.
    int ItemHeight() const { return itemHeight_; }
    void SetItemHeight(int height);

    // The text item `row` is painted with now: its display form, shortened in the middle
    // with "…" when too wide for the list; with `positions`, the left edge of each of its
    // UTF-16 units as painted (from left to right in stored order, whatever the script).
    std::string PaintedText(std::size_t row, std::vector<int>* positions = nullptr) const;
    // Where the check box of a visible row is painted, in client pixels.
    plavun::win32ui::Rect CheckBoxRect(std::size_t row) const;

protected:
    bool WndProc(plavun::win32ui::Message& message) override;
    bool Notified(plavun::win32ui::Message& message) override;
    void DpiChanged() override;

private:
    void ItemsReset() override;
    void ItemsAppended(std::size_t first, std::size_t last) override;
    void ItemsChanged(std::size_t first, std::size_t last) override;

    void Toggle(int row);
    void FitColumn();
    // The painted text of a row for a text area `width` pixels wide in the device
    // context's font.
    std::wstring RowText(std::size_t row, void* dc, int width) const;
    int TextLeft() const;

    plavun::checklist::CheckListData items_;
    int itemHeight_ = kDefaultItemHeight;
    int rows_ = 0;
};
