#pragma once
// A help engine that only records what it is asked, put in place of the real one for
// as long as it lives.

#include <QList>
#include <QPair>
#include <QString>

#include "winhelp/HelpEngine.h"

namespace plavun::test {

class RecordingHelpEngine final : public winhelp::HelpEngine {
public:
    RecordingHelpEngine() { winhelp::HelpEngine::SetCurrent(this); }
    ~RecordingHelpEngine() override { winhelp::HelpEngine::SetCurrent(nullptr); }
    RecordingHelpEngine(const RecordingHelpEngine&) = delete;
    RecordingHelpEngine& operator=(const RecordingHelpEngine&) = delete;

    void ShowContext(const QString& helpFile, int context) override {
        shown.append({helpFile, context});
    }
    void Quit() override { ++quits; }

    QList<QPair<QString, int>> shown; // help file and context, per request
    int quits = 0;
};

} // namespace plavun::test
