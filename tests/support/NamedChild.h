#pragma once

#include <QObject>

#include <stdexcept>
#include <string>

// The child of that objectName and type; a missing one fails the test that
// asked for it instead of crashing the program.
template <typename Control> Control *named_child(const QObject &parent, const char *name) {
    auto *control = parent.findChild<Control *>(name);
    if (!control)
        throw std::runtime_error(std::string("no control ") + name);
    return control;
}
