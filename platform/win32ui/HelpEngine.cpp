// The help engine on Windows: the help book in a rich-text window of the program's own.

#include "win32ui/HelpEngine.h"

#include "win32ui/Form.h"
#include "win32ui/HelpBook.h"
#include "win32ui/MessageBox.h"
#include "win32ui/Win32Ui.h"

#include <richedit.h>

namespace plavun::win32ui {

namespace {

// Finds a help file's HTML book on disk, shows its text in a rich-edit control and scrolls to the
// topic asked for. ShowContext drives the whole path: find, read and parse the book, load it into
// the view, open the window, then move to the anchor. Offsets in the parsed document are UTF-16
// units and serve directly as character positions in the control, so text and offsets must stay in
// step. The window is made on first need, hidden when closed and destroyed by Quit.
HelpEngine* replacement = nullptr;

// A file that cannot be opened and an empty file both give an empty string; a read error part way
// gives what was read until then.
std::string ReadWholeFile(const std::string& path) {
    const HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return {};
    }
    std::string content;
    char buffer[65536];
    DWORD read = 0;
    // At the end of the file ReadFile still succeeds but reads 0 bytes, so the count has to be
    // tested as well.
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) {
        content.append(buffer, read);
    }
    CloseHandle(file);
    return content;
}

// A folder that happens to bear the book's name does not count as a book.
bool IsFile(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The read-only rich-text view of the help window.
class BookView final : public Control {
public:
    explicit BookView(Control* parent) : Control(parent, "Book") {
        // The DLL registers the window class MSFTEDIT_CLASS, so it must be loaded before
        // CreateHandle. The static loads it once, and it stays loaded for later views.
        static const bool loaded = LoadLibraryW(L"msftedit.dll") != nullptr;
        (void)loaded;
        CreateHandle(MSFTEDIT_CLASS,
                     WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | ES_MULTILINE | ES_READONLY |
                         ES_AUTOVSCROLL,
                     0, "");
    }

    void Load(const HelpDocument& document) {
        // Kept because link clicks, anchor jumps and reformatting after a DPI change need the
        // offsets long after loading.
        document_ = document;
        const HWND view = static_cast<HWND>(Handle());
        const std::wstring text(document.Text.begin(), document.Text.end());
        SetWindowTextW(view, text.c_str());
        // Without ENM_LINK in its event mask the control sends no EN_LINK, and Notified would
        // never hear of a click.
        SendMessageW(view, EM_SETEVENTMASK, 0, ENM_LINK);
        Format();
    }

    void ShowAnchor(const std::string& anchor) {
        const auto found = document_.Anchors.find(anchor);
        // An unknown anchor leads to the start of the book.
        const long at = found != document_.Anchors.end() ? static_cast<long>(found->second) : 0;
        const HWND view = static_cast<HWND>(Handle());
        SendMessageW(view, EM_SETSEL, at, at);
        // The topic's first line to the top of the view, as far as the text lets it go.
        POINT scroll{};
        SendMessageW(view, EM_GETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&scroll));
        POINTL where{};
        // The position comes back relative to the view's client area, so it is added to the
        // current scroll offset: scrolled to 300 with the topic 120 below the top edge gives 420.
        // For a topic above the view it is negative and scrolls back.
        SendMessageW(view, EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&where), at);
        scroll.y += where.y;
        scroll.x = 0;
        SendMessageW(view, EM_SETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&scroll));
    }

    // The lines the view shows, top to bottom.
    std::vector<std::string> VisibleLines() const {
        const HWND view = static_cast<HWND>(Handle());
        RECT client{};
        GetClientRect(view, &client);
        const POINTL bottom{0, client.bottom - 1};
        // The character at the bottom left pixel gives the last line to read; lines here are lines
        // as wrapped, not paragraphs.
        const auto last =
            SendMessageW(view, EM_EXLINEFROMCHAR, 0,
                         SendMessageW(view, EM_CHARFROMPOS, 0, reinterpret_cast<LPARAM>(&bottom)));
        std::vector<std::string> lines;
        for (auto line = SendMessageW(view, EM_GETFIRSTVISIBLELINE, 0, 0); line <= last; ++line) {
            // EM_GETLINE takes the buffer's capacity from its first word and adds no terminating
            // null, so the string below is built from the returned length. A line longer than 511
            // units is cut there.
            wchar_t text[512] = {};
            *reinterpret_cast<WORD*>(text) = 511;
            const auto length = SendMessageW(view, EM_GETLINE, static_cast<WPARAM>(line),
                                             reinterpret_cast<LPARAM>(text));
            std::wstring shown(text, static_cast<std::size_t>(length));
            while (!shown.empty() && (shown.back() == L'\r' || shown.back() == L'\n')) {
                shown.pop_back();
            }
            lines.push_back(Utf8(shown));
        }
        return lines;
    }

protected:
    // The margins go through Scale, so they have to be set anew for the new DPI.
    void DpiChanged() override { Format(); }

    bool WndProc(Message& message) override {
        // Open gives the view the focus, so Esc arrives here and is passed on to the form as a
        // request to close.
        if (message.Msg == WM_KEYDOWN && message.WParam == VK_ESCAPE) {
            if (Form* form = OwnerForm()) {
                form->Close();
            }
            message.Result = 0;
            return true;
        }
        return Control::WndProc(message);
    }

    bool Notified(Message& message) override {
        if (message.Msg != WM_NOTIFY) {
            return false;
        }
        // Every WM_NOTIFY structure begins with an NMHDR, so the code can be read before the type
        // is known; msg is read only once the code says EN_LINK. Other mouse messages over a link
        // come as EN_LINK too, and only the button's release follows it.
        const auto* link = reinterpret_cast<const ENLINK*>(message.LParam);
        if (link->nmhdr.code != EN_LINK || link->msg != WM_LBUTTONUP) {
            return false;
        }
        // Runs are half open: a link over 10 to 15 answers for positions 10 to 14.
        for (const HelpRun& run : document_.Runs) {
            if (!run.Link.empty() && static_cast<LONG>(run.Begin) <= link->chrg.cpMin &&
                link->chrg.cpMin < static_cast<LONG>(run.End)) {
                // Only links within the book are followed: "#ctx20" looks up the anchor "ctx20". A
                // click on another href is taken as handled and does nothing.
                if (run.Link.starts_with("#")) {
                    ShowAnchor(run.Link.substr(1));
                }
                break;
            }
        }
        message.Result = 1;
        return true;
    }

private:
    void Select(std::size_t begin, std::size_t end) {
        SendMessageW(static_cast<HWND>(Handle()), EM_SETSEL, begin, end);
    }

    // Works on the current selection, so Select comes first. Face and height are filled in each
    // time but take effect only if the mask names them. Height is in twips, 20 to the point: 9
    // points become 180.
    void SetCharFormat(DWORD mask, DWORD effects, int points) {
        CHARFORMAT2W format{};
        format.cbSize = sizeof format;
        format.dwMask = mask | ((mask & CFM_BOLD) ? CFM_WEIGHT : 0);
        format.dwEffects = effects;
        format.wWeight = (effects & CFE_BOLD) ? FW_BOLD : FW_NORMAL;
        format.yHeight = points * 20;
        lstrcpynW(format.szFaceName, L"Tahoma", LF_FACESIZE);
        SendMessageW(static_cast<HWND>(Handle()), EM_SETCHARFORMAT, SCF_SELECTION,
                     reinterpret_cast<LPARAM>(&format));
    }

    // The book's look: Tahoma, headings larger and bold, list items with a bullet,
    // bold, italic and links as marked.
    void Format() {
        const HWND view = static_cast<HWND>(Handle());
        SendMessageW(view, EM_SETTARGETDEVICE, 0, 0); // wrap at the window's width
        const int margin = Scale(8);
        SendMessageW(view, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN,
                     MAKELPARAM(margin, margin));
        // From 0 to -1 selects the whole text. The base format then clears bold, italic and link
        // everywhere, so formatting again starts afresh.
        Select(0, static_cast<std::size_t>(-1));
        SetCharFormat(CFM_FACE | CFM_SIZE | CFM_BOLD | CFM_ITALIC | CFM_LINK, 0, 9);
        for (const HelpParagraph& paragraph : document_.Paragraphs) {
            Select(paragraph.Begin, paragraph.End);
            PARAFORMAT2 para{};
            para.cbSize = sizeof para;
            // All five fields are in the mask for each kind of paragraph, so those left at zero
            // are reset too. Distances are in twips: 120 is 6 points.
            para.dwMask =
                PFM_STARTINDENT | PFM_OFFSET | PFM_SPACEAFTER | PFM_SPACEBEFORE | PFM_TABSTOPS;
            para.dySpaceAfter = 120;
            switch (paragraph.Type) {
            case HelpParagraph::Heading1:
                SetCharFormat(CFM_BOLD | CFM_SIZE, CFE_BOLD, 14);
                para.dySpaceBefore = 120;
                break;
            case HelpParagraph::Heading2:
                SetCharFormat(CFM_BOLD | CFM_SIZE, CFE_BOLD, 11);
                para.dySpaceBefore = 180;
                break;
            case HelpParagraph::Item:
                // The bullet, then the text from one tab stop on, its lines under it.
                para.dxStartIndent = 120;
                // The offset counts from the first line's indent: 120 + 240 = 360, the same place
                // as the tab stop, which lines wrapped text up with the text after the bullet.
                para.dxOffset = 240;
                para.cTabCount = 1;
                para.rgxTabs[0] = 360;
                para.dySpaceAfter = 60;
                break;
            case HelpParagraph::Plain:
                break;
            }
            SendMessageW(view, EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&para));
        }
        // Runs come after paragraphs, since a heading's format sets bold over its whole range. The
        // mask names only the styles a run has, so an italic word in a heading stays bold and
        // keeps its size.
        for (const HelpRun& run : document_.Runs) {
            Select(run.Begin, run.End);
            const DWORD effects = (run.Bold ? CFE_BOLD : 0) | (run.Italic ? CFE_ITALIC : 0) |
                                  (run.Link.empty() ? 0 : CFE_LINK);
            CHARFORMAT2W format{};
            format.cbSize = sizeof format;
            format.dwMask = (run.Bold ? CFM_BOLD | CFM_WEIGHT : 0) | (run.Italic ? CFM_ITALIC : 0) |
                            (run.Link.empty() ? 0 : CFM_LINK);
            format.dwEffects = effects;
            format.wWeight = run.Bold ? FW_BOLD : FW_NORMAL;
            SendMessageW(view, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
        }
        Select(0, 0);
    }

    HelpDocument document_;
};

} // namespace

// The help window: a resizable top-level window filled by the book's view.
class BookHelpEngine::HelpWindow final : public Form {
public:
    HelpWindow() : Form("HelpWindow", true) {
        SetClientSize(520, 420);
        SetFont("Tahoma", 9);
        view_ = &Add<BookView>();
    }

    BookView& View() { return *view_; }

    void Open() {
        const HWND window = static_cast<HWND>(Handle());
        // A window already on screen keeps its place and size and is only brought to the front.
        if (!IsWindowVisible(window)) {
            // In the middle of the work area of the monitor the program's active window
            // is on, at that monitor's DPI.
            RECT active{};
            GetWindowRect(GetActiveWindow() != nullptr ? GetActiveWindow() : window, &active);
            const RECT area = WorkAreaOf(active);
            // Moved twice: first its corner goes to the middle of the area, so that the window
            // lies on that monitor and DpiOfWindow reports its DPI. ChangeDpi may alter the size,
            // so the frame is measured only then and centred: 540 wide in an area from 0 to 1920
            // gives a left edge of 690.
            SetWindowPos(window, nullptr, (area.left + area.right) / 2,
                         (area.top + area.bottom) / 2, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            ChangeDpi(DpiOfWindow(window));
            RECT frame{};
            GetWindowRect(window, &frame);
            SetWindowPos(window, nullptr, (area.left + area.right - (frame.right - frame.left)) / 2,
                         (area.top + area.bottom - (frame.bottom - frame.top)) / 2, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            Fill();
            ShowWindow(window, SW_SHOW);
        }
        SetForegroundWindow(window);
        view_->SetFocus();
    }

protected:
    bool WndProc(Message& message) override {
        if (message.Msg == WM_SIZE) {
            Fill();
        } else if (message.Msg == WM_CLOSE) {
            // Closing hides it; the next topic asked for opens it again.
            ShowWindow(static_cast<HWND>(Handle()), SW_HIDE);
            // Handled here, because the default handling of WM_CLOSE destroys the window, and the
            // view with it.
            message.Result = 0;
            return true;
        } else if (message.Msg == WM_COMMAND && LOWORD(message.WParam) == IDCANCEL &&
                   message.LParam == 0) {
            // IDCANCEL with no control behind it is how dialog keyboard handling reports Esc when
            // there is no Cancel button.
            ShowWindow(static_cast<HWND>(Handle()), SW_HIDE);
            message.Result = 0;
            return true;
        }
        return Form::WndProc(message);
    }

private:
    void Fill() {
        RECT client{};
        GetClientRect(static_cast<HWND>(Handle()), &client);
        // Sizing in the constructor may bring a WM_SIZE before the view exists.
        if (view_ != nullptr && view_->Handle() != nullptr) {
            SetWindowPos(static_cast<HWND>(view_->Handle()), nullptr, 0, 0, client.right,
                         client.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }

    BookView* view_ = nullptr;
};

HelpEngine& HelpEngine::Current() {
    if (replacement != nullptr) {
        return *replacement;
    }
    // Built on the first call that finds no replacement, and kept until the program ends.
    static BookHelpEngine engine;
    return engine;
}

void HelpEngine::SetCurrent(HelpEngine* engine) {
    // Only the pointer is kept: the caller owns the engine and must keep it alive until another
    // one or nullptr is set.
    replacement = engine;
}

std::vector<std::string> HelpSearchDirs() {
    // Room for the longest path Windows allows. The length returned leaves out the null, so resize
    // trims exactly: "C:\App\app.exe" gives "C:\App". On failure the length is 0, no slash is
    // found and the result is ".".
    std::wstring path(32768, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    path.resize(length);
    const std::size_t slash = path.find_last_of(L"\\/");
    return {Utf8(slash == std::wstring::npos ? L"." : path.substr(0, slash))};
}

std::string FindHelpBook(const std::string& helpFile, const std::vector<std::string>& dirs) {
    if (helpFile.empty()) {
        return {};
    }
    const std::string book = BookFileName(helpFile);
    // A name with a path or drive in it is tried as it stands, and the folders are not searched.
    if (book.find_first_of("\\/:") != std::string::npos) {
        return IsFile(book) ? book : std::string();
    }
    // The first folder that has the book wins, so the order of dirs matters.
    for (const std::string& dir : dirs) {
        if (const std::string candidate = dir + "\\" + book; IsFile(candidate)) {
            return candidate;
        }
    }
    return {};
}

BookHelpEngine::BookHelpEngine(std::vector<std::string> searchDirs)
    : searchDirs_(std::move(searchDirs)) {}

// Defined here, where HelpWindow is a complete type, as the unique_ptr needs for deleting it.
BookHelpEngine::~BookHelpEngine() = default;

void BookHelpEngine::ShowContext(const std::string& helpFile, int context) {
    const std::string book = FindHelpBook(helpFile, searchDirs_);
    if (book.empty()) {
        ShowMessageBox("Súbor pomocníka " + helpFile + " sa nenašiel.", "Pomocník",
                       BoxIcon::Warning, Control::FromHandle(GetActiveWindow()));
        return;
    }
    // Read and parsed on each call, so a changed book shows at the next topic asked for.
    const HelpDocument document = ParseHelpBook(ReadWholeFile(book));
    // The object can outlast its window handle; a new window is then made.
    if (window_ == nullptr || window_->Handle() == nullptr) {
        window_ = std::make_unique<HelpWindow>();
    }
    window_->SetCaption(document.Title.empty() ? BookFileName(helpFile) : document.Title);
    window_->View().Load(document);
    window_->Open();
    // Must come last: Open may change the DPI and the view's size, which moves the lines, and
    // Format puts the selection back to the start.
    window_->View().ShowAnchor(TopicAnchor(context));
}

void BookHelpEngine::Quit() {
    // Destroys the window rather than hiding it; the next ShowContext builds a new one.
    window_.reset();
}

void* BookHelpEngine::Window() const {
    // A hidden window counts as closed, though it still exists.
    return window_ != nullptr && window_->Handle() != nullptr &&
                   IsWindowVisible(static_cast<HWND>(window_->Handle()))
               ? window_->Handle()
               : nullptr;
}

std::string BookHelpEngine::Title() const {
    return window_ != nullptr ? window_->Caption() : std::string();
}

std::vector<std::string> BookHelpEngine::VisibleLines() const {
    // Answers for a hidden window too, as its view keeps the text.
    return window_ != nullptr ? window_->View().VisibleLines() : std::vector<std::string>();
}

} // namespace plavun::win32ui
