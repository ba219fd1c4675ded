#pragma once

#include <QFrame>

class QLabel;
class QPushButton;

// Where the system has no notification area, what stands in for the tray
// icon while staff or a workshop use the workstation: a small window saying
// who has it, with the tray menu's "Paramètres" and "Déconnexion" (no menu
// during a workshop).
class StaffScreen : public QFrame {
    Q_OBJECT

public:
    explicit StaffScreen(QWidget *parent = nullptr);

    void show_hint(const QString &hint, bool with_menu);

signals:
    void settings_requested();
    void log_out_requested();

private:
    QLabel *hint_;
    QPushButton *settings_;
    QPushButton *log_out_;
};
