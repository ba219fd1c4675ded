#pragma once

#include <QObject>
#include <QThread>

#include <functional>

// One thread for the updater's slow work (downloads, signature check,
// extraction, copies), so that its window keeps being drawn meanwhile. Work
// runs in the order it was asked for; what it found comes back to the
// window's thread, where done runs.
class BackgroundWork : public QObject {
    Q_OBJECT

public:
    explicit BackgroundWork(QObject *parent = nullptr);
    // Waits for the running work to end; work still queued is dropped.
    ~BackgroundWork() override;

    // work runs on the thread and must touch nothing that the window's thread
    // uses; done runs afterwards on the window's thread.
    void run(std::function<void()> work, std::function<void()> done);
    // Work asked for whose done has not run yet.
    int pending() const { return pending_; }

private:
    QThread thread_;
    QObject *runner_;
    int pending_ = 0;
};
