#pragma once

#include "client/registration/RegistrationForm.h"
#include "widgets/DesignLayout.h"
#include "widgets/ScreenScale.h"

#include <QFrame>

#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QTableWidget;
struct PlanDetails;

// The self-registration form: identity, birth date, city, address, contact,
// four questions and, when the espace offers plans, the plan chosen, in a
// scrolling area; "Valider" and "Retour" beside it. Choosing "Autres" as the
// city shows three fields for another city.
class RegistrationScreen : public QFrame {
    Q_OBJECT

public:
    // The scrolled area: its width, and its height with and without the plan section.
    static constexpr int scroll_width = 996;
    static constexpr int scroll_height_with_plans = 1030;
    static constexpr int scroll_height_without_plans = 850;

    // The room the form was drawn for: the scrolled area, then the buttons beside it.
    static constexpr QSize design_room{scroll_width + 190, 768};

    explicit RegistrationScreen(QWidget *parent = nullptr);

    // Fonts, sizes and places at this scale, or at the largest below it at
    // which the form fits the screen.
    void set_scale(const widgets::ScreenScale &scale, QSize screen);

    // The form as it opens: emptied, listing these cities and plans with none
    // selected, the plan section shown only when plans are offered, the
    // other-city fields hidden, scrolled to the top.
    void open(const QStringList &cities, const QStringList &plans, bool plans_offered);
    // The chosen plan in row 1 of the plan grid, and its price in the red label.
    void show_plan(const QString &nom_forfait, const PlanDetails &details);
    // Every field emptied, nothing selected or checked, both lists emptied. The
    // plan grid, the price and the other-city fields' visibility stay.
    void clear_form();
    void empty_other_city_fields();
    // While the form's work waits for the database: nothing can be sent again.
    void set_waiting(bool waiting);

    RegistrationForm form() const;
    bool other_city_fields_shown() const;
    bool plan_section_shown() const;
    int scroll_height() const;

signals:
    void validate_requested();
    void return_requested();
    // An offered plan was picked from the list.
    void plan_chosen(const QString &nom_forfait);

protected:
    // Escape is "Retour".
    void keyPressEvent(QKeyEvent *event) override;
    // The keyboard starts in "Nom" each time the form is put up: a focus given
    // while it was hidden is not the window's until it shows.
    void showEvent(QShowEvent *event) override;

private:
    void build_identity(QWidget *area);
    void build_city_and_contact(QWidget *area);
    void build_questions(QWidget *area);
    void build_plan_section(QWidget *area);
    void set_tab_order();
    void name_lists();
    // Shows the three other-city fields exactly when the chosen city is "Autres".
    void show_other_city_fields(int index);
    void choose_plan(int index);
    void set_plan_section_visible(bool visible);
    // Every group's buttons, unchecked.
    void uncheck_all();

    QScrollArea *scroll_;
    QWidget *area_;
    QLineEdit *name_;
    QLineEdit *first_name_;
    std::vector<QRadioButton *> sex_group_;
    QComboBox *day_;
    QComboBox *month_;
    QLineEdit *year_;
    QComboBox *cities_;
    QLineEdit *postcode_;
    QLineEdit *other_city_;
    QLineEdit *country_;
    std::vector<QWidget *> other_city_controls_; // the three fields and their captions
    QPlainTextEdit *address_;
    QLineEdit *phone_;
    QLineEdit *mobile_;
    QLineEdit *email_;
    std::vector<QRadioButton *> category_group_;
    std::vector<QRadioButton *> equipment_group_;
    std::vector<QRadioButton *> place_of_use_group_;
    std::vector<QRadioButton *> level_group_;
    QLabel *plan_prompt_;
    QComboBox *plans_;
    QTableWidget *plan_grid_;
    QLabel *price_caption_;
    QLabel *price_;
    QPushButton *validate_;
    QPushButton *back_;
    widgets::DesignLayout design_;
    widgets::ScreenScale scale_;
};
