// The help engine in use: the text help engine, unless a test has put another in place.

#include "winhelp/HelpEngine.h"

#include "winhelp/TextHelpEngine.h"

namespace plavun::winhelp {

namespace {
HelpEngine* replacement = nullptr;
}

HelpEngine& HelpEngine::Current() {
    if (replacement != nullptr) {
        return *replacement;
    }
    static plavun::winhelp::TextHelpEngine engine;
    return engine;
}

void HelpEngine::SetCurrent(HelpEngine* engine) {
    replacement = engine;
}

} // namespace plavun::winhelp
