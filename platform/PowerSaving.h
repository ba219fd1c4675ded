#pragma once

namespace platform {

// The screen's low-power and power-off phases, switched off while the kiosk runs.
class PowerSaving {
public:
    virtual ~PowerSaving() = default;
    virtual void set_low_power_active(bool active) = 0;
    virtual void set_power_off_active(bool active) = 0;
};

// X11 DPMS through xset. Both phases are one DPMS switch on X11: it is on while
// either phase is wanted. Without an X display this does nothing.
class X11PowerSaving : public PowerSaving {
public:
    void set_low_power_active(bool active) override;
    void set_power_off_active(bool active) override;

private:
    void apply();
    bool low_power_ = true;
    bool power_off_ = true;
};

} // namespace platform
