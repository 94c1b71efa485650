#include "startup_sequence.h"

#include <QDebug>

#include <exception>
#include <memory>

namespace {

void runFrom(std::shared_ptr<std::vector<StartupSequence::Step>> steps, size_t index, StartupSequence::Done finished)
{
    if (index >= steps->size()) {
        if (finished) finished();
        return;
    }
    auto called = std::make_shared<bool>(false);
    StartupSequence::Done next = [steps, index, finished, called] {
        if (*called) return;
        *called = true;
        runFrom(steps, index + 1, finished);
    };
    const StartupSequence::Step& step = (*steps)[index];
    if (!step) {
        next();
        return;
    }
    try {
        step(next);
    } catch (const std::exception& e) {
        qWarning().noquote() << "[Startup] step" << index + 1 << "failed:" << e.what();
        next();
    } catch (...) {
        qWarning().noquote() << "[Startup] step" << index + 1 << "failed";
        next();
    }
}

} // namespace

void StartupSequence::run(const Steps& s, Done finished)
{
    auto steps = std::make_shared<std::vector<Step>>(std::vector<Step>{
        s.holdFirstFrame, s.initWindow, s.initNotifier, s.initSecureStore, s.initInjector, s.loadTheme,
        s.loadLanguage, s.runRoot});
    runFrom(steps, 0, std::move(finished));
}
