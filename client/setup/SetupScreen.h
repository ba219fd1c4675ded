#pragma once

#include "client/configuration/ConfigFiles.h"
#include "client/setup/SetupForm.h"

#include <QFrame>
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

// The workstation set-up screen, which binds the workstation to its row of the
// computer table and stores the database settings: the kind of workstation,
// its name among the computers of the database, the MAC address it is known
// by, and the four database settings. It shows what it is given and says what
// the person did; the set-up (Setup) does the rest.
class SetupScreen : public QFrame {
    Q_OBJECT

public:
    explicit SetupScreen(QWidget *parent = nullptr);

    SetupForm &form() { return form_; }

    // "usager" and "animateur" ticked or not, each as given.
    void set_usage(bool visitor, bool staff);
    void set_usage_enabled(bool enabled);
    // The lists' items, the first one selected (none in an empty list).
    void set_names(const QStringList &items);
    void set_macs(const QStringList &items);
    void set_lists_enabled(bool enabled);
    // The refresh and MAC help buttons.
    void set_lookup_buttons_visible(bool visible);
    void set_espace_text(const QString &text);
    void set_ip_text(const QString &text);
    // The four edits; the password stays masked.
    void set_db_settings(const DbConfig &config);
    // While the screen's database work runs, only "Installer plus tard" can be used.
    void set_waiting(bool waiting);

    bool visitor_checked() const;
    bool staff_checked() const;
    // The selected items; empty when a list has none.
    QString selected_name() const;
    QString selected_mac() const;
    DbConfig typed_db_settings() const;

signals:
    // A name picked in the list by the person.
    void name_picked(const QString &nom_computer);
    void mac_picked(const QString &adresse_mac);
    void refresh_requested();
    void mac_help_requested();
    void install_later_requested();
    void validate_requested();

private:
    QLabel *make_label(QWidget *parent, const char *name, const QString &text, QRect geometry);
    void build_texts();
    void build_choices();
    void build_db_edits();
    void build_buttons();

    SetupForm form_;
    QWidget *fields_; // every control but "Installer plus tard"
    QRadioButton *visitor_radio_;
    QRadioButton *staff_radio_;
    QLabel *espace_;
    QComboBox *names_;
    QToolButton *refresh_;
    QComboBox *macs_;
    QToolButton *mac_help_;
    QLabel *ip_;
    QLineEdit *db_name_;
    QLineEdit *db_host_;
    QLineEdit *db_user_;
    QLineEdit *db_password_;
    QPushButton *install_later_;
    QPushButton *validate_;
};
