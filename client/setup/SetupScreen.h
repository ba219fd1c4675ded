#pragma once

#include "client/setup/SetupForm.h"

#include <QFrame>

// The workstation set-up screen, which binds the workstation to its row of the
// computer table and stores the database settings.
class SetupScreen : public QFrame {
    Q_OBJECT

public:
    explicit SetupScreen(QWidget *parent = nullptr);

    SetupForm &form() { return form_; }

private:
    SetupForm form_;
};
