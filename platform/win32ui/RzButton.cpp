// Raize Components' TRzButton and TRzCheckBox on Windows: the system's button control,
// the push button drawn flat by its owner, the check box flat through custom draw.

#include "win32ui/RzControls.h"

#include "win32ui/FlatPaint.h"
#include "win32ui/Win32Ui.h"

using plavun::win32ui::Message;

namespace {

// The button face a little darker while the button is pressed.
COLORREF Darker(COLORREF colour) {
    const auto darker = [](BYTE part) { return static_cast<BYTE>(part * 100 / 112); };
    return RGB(darker(GetRValue(colour)), darker(GetGValue(colour)), darker(GetBValue(colour)));
}

void PaintFlatButton(const DRAWITEMSTRUCT& item) {
    const HDC dc = item.hDC;
    const RECT rect = item.rcItem;
    const bool down = (item.itemState & ODS_SELECTED) != 0;
    const bool focused = (item.itemState & ODS_FOCUS) != 0;
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    SetBkColor(dc, down ? Darker(face) : face);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
    plavun::win32ui::DrawFlatFrame(dc, rect,
                                   GetSysColor(focused ? COLOR_3DDKSHADOW : COLOR_BTNSHADOW));
    const std::wstring text = plavun::win32ui::WindowText(item.hwndItem);
    RECT label = rect;
    if (down) {
        OffsetRect(&label, 1, 1);
    }
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor((item.itemState & ODS_DISABLED) ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
    UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    if (item.itemState & ODS_NOACCEL) {
        format |= DT_HIDEPREFIX;
    }
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &label, format);
}

// The check box drawn flat, as TRzCheckBox draws it: a flat square with the system's
// check mark, the caption after it, the focus rectangle around the caption when the
// keyboard is in use. The button control keeps its state and its keys.
void PaintFlatCheckBox(const NMCUSTOMDRAW& draw) {
    const HWND window = draw.hdr.hwndFrom;
    const HDC dc = draw.hdc;
    RECT rect = draw.rc;
    FillRect(dc, &rect, GetSysColorBrush(COLOR_BTNFACE));
    const UINT dpi = plavun::win32ui::DpiOfWindow(window);
    const int size = plavun::win32ui::Scaled(13, dpi);
    RECT box{rect.left, rect.top + (rect.bottom - rect.top - size) / 2, rect.left + size, 0};
    box.bottom = box.top + size;
    const LRESULT state = SendMessageW(window, BM_GETSTATE, 0, 0);
    const bool enabled = IsWindowEnabled(window) != FALSE;
    UINT mark = DFCS_BUTTONCHECK | DFCS_FLAT;
    if (state & BST_CHECKED) {
        mark |= DFCS_CHECKED;
    }
    if ((state & BST_PUSHED) || !enabled) {
        mark |= DFCS_INACTIVE;
    }
    DrawFrameControl(dc, &box, DFC_BUTTON, mark);
    RECT label = rect;
    label.left = box.right + plavun::win32ui::Scaled(4, dpi);
    const std::wstring text = plavun::win32ui::WindowText(window);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    UINT format = DT_LEFT | DT_VCENTER | DT_SINGLELINE;
    if (!plavun::win32ui::ShowsAccessKeys(window)) {
        format |= DT_HIDEPREFIX;
    }
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &label, format);
    if (GetFocus() == window && plavun::win32ui::ShowsFocusRectangles(window)) {
        RECT extent = label;
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &extent, format | DT_CALCRECT);
        InflateRect(&extent, 1, 0);
        extent.top = label.top + (label.bottom - label.top - (extent.bottom - extent.top)) / 2;
        extent.bottom = extent.top + (extent.bottom - extent.top);
        IntersectRect(&extent, &extent, &rect);
        DrawFocusRect(dc, &extent);
    }
}

} // namespace

TRzButton::TRzButton(Control* parent, std::string name, std::string_view caption)
    : Control(parent, std::move(name)) {
    CreateHandle(WC_BUTTONW, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, 0, caption);
}

bool TRzButton::Notified(Message& message) {
    if (message.Msg == WM_COMMAND && HIWORD(message.WParam) == BN_CLICKED) {
        if (OnClick) {
            OnClick();
        }
        message.Result = 0;
        return true;
    }
    if (message.Msg == WM_DRAWITEM) {
        PaintFlatButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(message.LParam));
        message.Result = TRUE;
        return true;
    }
    return false;
}

TRzCheckBox::TRzCheckBox(Control* parent, std::string name, std::string_view caption)
    : Control(parent, std::move(name)) {
    CreateHandle(WC_BUTTONW, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, caption);
}

void TRzCheckBox::SetChecked(bool checked) {
    SendMessageW(static_cast<HWND>(Handle()), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED,
                 0);
}

bool TRzCheckBox::WndProc(Message& message) {
    if (message.Msg == BM_SETCHECK) {
        // However the mark is set (a click, the access key, a message from outside), it
        // is kept here too, so that a scan asking for it at each entry finds it at once.
        message.Result = DefaultHandler(message);
        checked_ = message.WParam == BST_CHECKED;
        return true;
    }
    return Control::WndProc(message);
}

bool TRzCheckBox::Notified(Message& message) {
    switch (message.Msg) {
    case WM_COMMAND:
        if (HIWORD(message.WParam) == BN_CLICKED) {
            checked_ = SendMessageW(static_cast<HWND>(Handle()), BM_GETCHECK, 0, 0) == BST_CHECKED;
        }
        return false;
    case WM_NOTIFY: {
        const auto& draw = *reinterpret_cast<const NMCUSTOMDRAW*>(message.LParam);
        if (draw.hdr.code != NM_CUSTOMDRAW) {
            return false;
        }
        if (draw.dwDrawStage == CDDS_PREPAINT) {
            PaintFlatCheckBox(draw);
            message.Result = CDRF_SKIPDEFAULT;
            return true;
        }
        return false;
    }
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC: {
        // On the button face, as the group box is.
        const auto dc = reinterpret_cast<HDC>(message.WParam);
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        message.Result = reinterpret_cast<std::intptr_t>(GetSysColorBrush(COLOR_BTNFACE));
        return true;
    }
    default:
        return false;
    }
}
