#pragma once

#include "client/app/Kiosk.h"
#include "client/frame/KioskWindow.h"

#include <stdexcept>
#include <string>

// A part of the client as a test looks at it: the duties, the workers and the
// client's logic are the Kiosk's children, the screens and the tray icon the
// window's, each the only one of its type. A missing one ends the test.
template <typename T> T &part_of(Kiosk &kiosk) {
    T *part = kiosk.findChild<T *>();
    if (!part)
        part = kiosk.window().findChild<T *>();
    if (!part)
        throw std::runtime_error(std::string("no part of the client of type ") +
                                 T::staticMetaObject.className());
    return *part;
}
