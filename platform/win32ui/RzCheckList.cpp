// Raize Components' TRzCheckList on Windows: an owner-data list view drawn by its owner,
// over the CheckListData it listens to. The view holds nothing per item: it asks for the
// rows it paints, so a million items cost no more than their data.

#include "win32ui/RzControls.h"

#include "translit/HostNames.h"
#include "win32ui/FlatPaint.h"
#include "win32ui/LeftToRight.h"
#include "win32ui/Win32Ui.h"

#include <algorithm>
#include <climits>
#include <vector>

using plavun::win32ui::Message;
using plavun::win32ui::Rect;

namespace {

// Shows items_ in a one-column list view that is told only the number of rows and has each visible
// row painted here. Input goes to the data first: Toggle writes to items_, and the view is brought
// up to date by the listener methods ItemsReset, ItemsAppended and ItemsChanged, with rows_ as the
// count last told to the view. Painting and PaintedText share RowText, and painting and clicking
// share CheckBoxRect, so what is read or hit agrees with what is drawn.
constexpr int kBoxSize = 13;  // the check box square, at 96 DPI
constexpr int kBoxLeft = 2;   // from the item's left edge
constexpr int kTextGap = 4;   // between the square and the text
constexpr int kTextRight = 2; // room after the text

// The list view counts in int, so a larger count is capped: 3,000,000,000 items give 2,147,483,647
// rows.
int RowsOf(const plavun::checklist::CheckListData& items) {
    return items.Count() > static_cast<std::size_t>(INT_MAX) ? INT_MAX
                                                             : static_cast<int>(items.Count());
}

} // namespace

TRzCheckList::TRzCheckList(Control* parent, std::string name) : Control(parent, std::move(name)) {
    CreateHandle(WC_LISTVIEWW,
                 WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_OWNERDATA |
                     LVS_OWNERDRAWFIXED | LVS_NOCOLUMNHEADER | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
                 0, "");
    const HWND list = static_cast<HWND>(Handle());
    ListView_SetExtendedListViewStyle(list, LVS_EX_DOUBLEBUFFER | LVS_EX_FULLROWSELECT);
    LVCOLUMNW column{};
    column.mask = LVCF_WIDTH;
    // A provisional width; FitColumn sets the real one.
    column.cx = 100;
    ListView_InsertColumn(list, 0, &column);
    FitColumn();
    // Last, when the window and its column are ready for a listener call.
    items_.SetListener(this);
}

TRzCheckList::~TRzCheckList() {
    // No call from the data may reach a list that is being destroyed.
    items_.SetListener(nullptr);
}

// The height is in pixels at 96 DPI and is scaled when the list asks for it. A height below 1, or
// the present one, changes nothing.
void TRzCheckList::SetItemHeight(int height) {
    if (height < 1 || height == itemHeight_) {
        return;
    }
    itemHeight_ = height;
    DpiChanged();
}

void TRzCheckList::DpiChanged() {
    // The list asks for the item height when it is made and again when its window
    // changes place; a move to the same place makes it ask.
    const HWND list = static_cast<HWND>(Handle());
    RECT rect{};
    GetWindowRect(list, &rect);
    // GetWindowRect answers in screen coordinates, but a WINDOWPOS of a child window is in those
    // of its parent.
    MapWindowPoints(nullptr, GetParent(list), reinterpret_cast<POINT*>(&rect), 2);
    WINDOWPOS position{list,
                       nullptr,
                       rect.left,
                       rect.top,
                       rect.right - rect.left,
                       rect.bottom - rect.top,
                       SWP_NOZORDER | SWP_NOACTIVATE};
    // The message alone makes the list ask again through WM_MEASUREITEM; the window does not move.
    SendMessageW(list, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&position));
    FitColumn();
    InvalidateRect(list, nullptr, TRUE);
}

// One column exactly as wide as the client area leaves nothing to scroll sideways. It has to
// follow each change of size.
void TRzCheckList::FitColumn() {
    const HWND list = static_cast<HWND>(Handle());
    RECT client{};
    GetClientRect(list, &client);
    ListView_SetColumnWidth(list, 0, std::max(1, static_cast<int>(client.right)));
}

// At 96 DPI, 2 + 13 + 4 = 19. The parts are scaled one by one, as CheckBoxRect scales them;
// scaling the sum could round differently and shift the text against the box.
int TRzCheckList::TextLeft() const {
    return Scale(kBoxLeft) + Scale(kBoxSize) + Scale(kTextGap);
}

// The list's font must already be selected into `dc`, since the text is measured there. The name
// is turned into its display form first, so the width is that of the letters shown.
std::wstring TRzCheckList::RowText(std::size_t row, void* dc, int width) const {
    const std::string shown = plavun::translit::DisplayUtf8(items_.Text(row));
    return plavun::win32ui::ElideMiddle(static_cast<HDC>(dc), plavun::win32ui::Wide(shown), width);
}

// Repeats the painter's steps without painting: same font, and the same width, because the column
// fills the client area. `positions` may be null. It has an entry per UTF-16 unit while the result
// is UTF-8, so the indexes part after a non-ASCII letter: "é" is one position but two bytes.
std::string TRzCheckList::PaintedText(std::size_t row, std::vector<int>* positions) const {
    const HWND list = static_cast<HWND>(Handle());
    RECT client{};
    GetClientRect(list, &client);
    const HDC dc = GetDC(list);
    const HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0)));
    const std::wstring text =
        RowText(row, dc, static_cast<int>(client.right) - TextLeft() - Scale(kTextRight));
    if (positions != nullptr) {
        *positions = plavun::win32ui::LeftToRightLine(dc, text).Positions();
    }
    // The old font goes back before the context is released.
    SelectObject(dc, old);
    ReleaseDC(list, dc);
    return plavun::win32ui::Utf8(text);
}

// In client coordinates, so it moves as the list scrolls. In a row from 40 to 58, a box of 13
// starts at 40 + (18 - 13) / 2 = 42.
Rect TRzCheckList::CheckBoxRect(std::size_t row) const {
    RECT item{};
    ListView_GetItemRect(static_cast<HWND>(Handle()), static_cast<int>(row), &item, LVIR_BOUNDS);
    const int size = Scale(kBoxSize);
    return {item.left + Scale(kBoxLeft), item.top + (item.bottom - item.top - size) / 2, size,
            size};
}

// A row of -1, the list's answer for no item, is ignored, as is one past the data. There is no
// repaint here; that is left to the listener calls.
void TRzCheckList::Toggle(int row) {
    if (row < 0 || static_cast<std::size_t>(row) >= items_.Count()) {
        return;
    }
    items_.SetChecked(static_cast<std::size_t>(row),
                      !items_.Checked(static_cast<std::size_t>(row)));
}

void TRzCheckList::ItemsReset() {
    const HWND list = static_cast<HWND>(Handle());
    // The index -1 means every item. The view keeps selection and focus by row number, so they
    // would otherwise pass to whatever new item stands in the same row.
    ListView_SetItemState(list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    rows_ = RowsOf(items_);
    ListView_SetItemCountEx(list, rows_, 0);
    InvalidateRect(list, nullptr, TRUE);
}

void TRzCheckList::ItemsAppended(std::size_t first, std::size_t last) {
    const int rows = RowsOf(items_);
    // Only a range that starts right after the known rows can be added quietly. With rows_ at 10,
    // a range of 10 to 14 gives 15 rows; one that starts at 12, or ends past the capped count,
    // resets the view.
    if (first != static_cast<std::size_t>(rows_) || last < first ||
        last >= static_cast<std::size_t>(rows)) {
        ItemsReset();
        return;
    }
    // `last` is below INT_MAX here, so adding 1 cannot overflow. The count follows `last` and not
    // the data, so the next range joins on even if the data is already ahead.
    rows_ = static_cast<int>(last) + 1;
    // The flags keep the rows already shown from being repainted and the list from scrolling.
    ListView_SetItemCountEx(static_cast<HWND>(Handle()), rows_,
                            LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
}

void TRzCheckList::ItemsChanged(std::size_t first, std::size_t last) {
    if (rows_ == 0 || first > last || first >= static_cast<std::size_t>(rows_)) {
        return;
    }
    // Cut to the rows the view knows: of 8 to 20 with 10 rows, 8 to 9 is redrawn, both ends
    // included.
    const int end = last >= static_cast<std::size_t>(rows_) ? rows_ - 1 : static_cast<int>(last);
    ListView_RedrawItems(static_cast<HWND>(Handle()), static_cast<int>(first), end);
}

bool TRzCheckList::WndProc(Message& message) {
    const HWND list = static_cast<HWND>(Handle());
    switch (message.Msg) {
    case WM_LBUTTONDOWN:
    // The second of two quick clicks comes as a double click; treated alike, the two toggle twice.
    case WM_LBUTTONDBLCLK: {
        LVHITTESTINFO hit{};
        hit.pt = {GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam)};
        const int row = ListView_HitTest(list, &hit);
        if (row >= 0) {
            const Rect box = CheckBoxRect(static_cast<std::size_t>(row));
            const RECT boxRect{box.Left, box.Top, box.Left + box.Width, box.Top + box.Height};
            // A click beside the box goes on to the list, which selects the row in its usual way.
            if (PtInRect(&boxRect, hit.pt)) {
                // A click on the box: the item becomes the current one and toggles.
                ::SetFocus(list);
                ListView_SetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED,
                                      LVIS_SELECTED | LVIS_FOCUSED);
                Toggle(row);
                message.Result = 0;
                return true;
            }
        }
        break;
    }
    case WM_KEYDOWN:
        if (message.WParam == VK_SPACE) {
            // Searches from the start for the focused row; with none, Toggle gets -1 and does
            // nothing.
            Toggle(ListView_GetNextItem(list, -1, LVNI_FOCUSED));
            message.Result = 0;
            return true;
        }
        break;
    case WM_CHAR:
        // The space key also yields this character, which the list would take as the start of a
        // search by typing.
        if (message.WParam == L' ') {
            message.Result = 0;
            return true;
        }
        break;
    case WM_SIZE:
        message.Result = DefaultHandler(message);
        // After the default handling, so the column is fitted to the new client area.
        FitColumn();
        return true;
    case WM_NCPAINT:
        message.Result = DefaultHandler(message);
        plavun::win32ui::PaintFlatBorder(list);
        return true;
    default:
        break;
    }
    return Control::WndProc(message);
}

bool TRzCheckList::Notified(Message& message) {
    switch (message.Msg) {
    case WM_MEASUREITEM: {
        auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(message.LParam);
        // One height holds for all rows, as the list is of the fixed owner-drawn kind.
        item->itemHeight = static_cast<UINT>(Scale(itemHeight_));
        message.Result = TRUE;
        return true;
    }
    case WM_DRAWITEM: {
        const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(message.LParam);
        const std::size_t row = item.itemID;
        // The view may still ask for a row that the data no longer has.
        if (row >= items_.Count()) {
            return false;
        }
        const HWND list = static_cast<HWND>(Handle());
        const HDC dc = item.hDC;
        const bool focused = GetFocus() == list;
        const bool selected = (item.itemState & ODS_SELECTED) != 0;
        RECT rect = item.rcItem;
        // The selected row stays visible without the focus, in the button face colour instead of
        // the highlight.
        const int background =
            selected ? (focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE) : COLOR_WINDOW;
        FillRect(dc, &rect, GetSysColorBrush(background));

        const Rect box = CheckBoxRect(row);
        RECT boxRect{box.Left, box.Top, box.Left + box.Width, box.Top + box.Height};
        DrawFrameControl(dc, &boxRect, DFC_BUTTON,
                         DFCS_BUTTONCHECK | DFCS_FLAT | (items_.Checked(row) ? DFCS_CHECKED : 0));

        RECT textRect = rect;
        textRect.left += TextLeft();
        textRect.right -= Scale(kTextRight);
        // Selected before RowText and LeftToRightLine, which both measure in the context's font.
        const HGDIOBJ old =
            SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0)));
        const std::wstring text =
            RowText(row, dc, static_cast<int>(textRect.right - textRect.left));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(selected && focused ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc, &metrics);
        const plavun::win32ui::LeftToRightLine line(dc, text);
        // Centred by the font's height: in a row of 18, text 14 high starts 2 pixels down. Drawing
        // is clipped to the text's own area, clear of the box.
        line.Draw(textRect.left,
                  textRect.top + (textRect.bottom - textRect.top - metrics.tmHeight) / 2, textRect);
        SelectObject(dc, old);
        // Drawn last, over the background and text, and only when the list really has the focus.
        if ((item.itemState & ODS_FOCUS) && focused &&
            plavun::win32ui::ShowsFocusRectangles(list)) {
            DrawFocusRect(dc, &rect);
        }
        message.Result = TRUE;
        return true;
    }
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(message.LParam);
        if (header->code == LVN_GETDISPINFOW) {
            // The text, for those who ask the list for it (a screen reader, a test).
            auto* info = reinterpret_cast<NMLVDISPINFOW*>(message.LParam);
            const std::size_t row = static_cast<std::size_t>(info->item.iItem);
            // The full display text is given here, not the shortened one. A negative item number
            // turns into a huge row and fails the check.
            if ((info->item.mask & LVIF_TEXT) && row < items_.Count() &&
                info->item.pszText != nullptr && info->item.cchTextMax > 0) {
                const std::wstring text =
                    plavun::win32ui::Wide(plavun::translit::DisplayUtf8(items_.Text(row)));
                // The buffer's size counts the closing null: 260 leaves room for 259 units. copy()
                // adds no null, so it is written after the last unit copied.
                const std::size_t room = static_cast<std::size_t>(info->item.cchTextMax) - 1;
                const std::size_t copied = text.copy(info->item.pszText, room);
                info->item.pszText[copied] = L'\0';
            }
            message.Result = 0;
            return true;
        }
        if (header->code == LVN_ODFINDITEMW) {
            // No search by typing.
            message.Result = -1;
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}
