#pragma once

// What every widget test stands on: a temporary application folder (an output profile catalogue
// and the two sample photos) and writable folder that the process's folders point at, and
// prompts and core messages answered by script. Everything is put back when it goes.

#include "core/notifier.h"
#include "support/temp_dir.h"
#include "ui/widgets/prompt.h"

namespace pictavo::test {

class UiTestEnvironment {
public:
    UiTestEnvironment();
    ~UiTestEnvironment();
    UiTestEnvironment(const UiTestEnvironment&) = delete;
    UiTestEnvironment& operator=(const UiTestEnvironment&) = delete;

    TempDir app;
    TempDir writable;
    ScriptedPrompt prompt;
    RecordingNotifier notifier;

private:
    Prompt* previousPrompt_ = nullptr;
    Notifier* previousNotifier_ = nullptr;
};

} // namespace pictavo::test
