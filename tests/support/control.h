#pragma once

#include <stdexcept>
#include <string>

#include <QObject>
#include <QString>

#include <gtest/gtest.h>

// A window's control found by its object name, as the user names it (menu items, buttons, panels,
// timers, dialogs). A control that is absent fails the test with its name and type; the test then
// stops (the exception ends the test body), so no test goes on with a null control.
template <class T>
T* Control(const QObject& root, const char* name) {
    T* found = root.findChild<T*>(QString::fromUtf8(name));
    if (found == nullptr) {
        const std::string message = std::string("no control \"") + name + "\" of type " +
                                    T::staticMetaObject.className() + " below " +
                                    root.metaObject()->className();
        ADD_FAILURE() << message;
        throw std::runtime_error(message);
    }
    return found;
}
