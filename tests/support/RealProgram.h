#pragma once

#include <functional>

class QProcess;
class QProcessEnvironment;
class QString;

class TestDatabase;

// What the tests of the real kiolan program share.

// Polls until the condition holds; false once the ceiling has passed.
bool eventually(const std::function<bool()> &condition, int ceiling_ms = 20000);

// An espace without plans (every visitor has unlimited time) with one room,
// and the client's settings row with registration on.
void add_espace_without_plans(TestDatabase &db);

// This machine's first adapter bound to computer 1, a visitor workstation of
// that room, in the database and in the working folder's MAC file; false when
// the machine has no adapter to bind by.
bool bind_this_machine(TestDatabase &db);

// Starts openbox with config in environment, HOME set to folder (where it
// leaves a file once it has set itself up); false when it is not up within 20 s.
bool start_openbox(QProcess &openbox, QProcessEnvironment environment, const QString &config,
                   const QString &folder);

// Starts the real kiolan in folder with environment; false when it could not start.
bool start_kiolan(QProcess &kiolan, const QProcessEnvironment &environment, const QString &folder);
