#pragma once

#include "client/frame/Duty.h"

class TrayIcon;

// During staff sessions and workshops, shows the tray icon every 10 seconds
// if anything hid it.
class TrayKeeper : public Duty {
    Q_OBJECT

public:
    explicit TrayKeeper(TrayIcon &icon, QObject *parent = nullptr);
    void tick() override;

private:
    TrayIcon &icon_;
};
