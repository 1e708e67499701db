#pragma once
// SIGTERM and SIGHUP end the diary with text typed into it, at log-out, shutdown or when the
// terminal it was started from goes. A signal handler may do next to nothing, so the signal
// travels through a pipe to the event loop, where the window saves as at a close.

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace diary {

class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    // Only one may exist at a time: the signals are the process's.
    explicit TerminationSignals(std::function<void()> onSignal, QObject* parent = nullptr);
    ~TerminationSignals() override;

private:
    std::function<void()> onSignal_;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace diary
