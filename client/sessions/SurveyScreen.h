#pragma once

#include "widgets/ScreenScale.h"

#include <QFrame>
#include <QStringList>

#include <array>

class QCheckBox;
class QLabel;
class QPushButton;

// The visit survey: what the visit is for, ticked among four main purposes,
// two of which open a group of finer ones. "Valider" starts the session,
// "Retour" goes back to the login screen.
class SurveyScreen : public QFrame {
    Q_OBJECT

public:
    // The room the survey was drawn for.
    static constexpr QSize design_room{720, 728};

    explicit SurveyScreen(QWidget *parent = nullptr);

    // Fonts, sizes and places at this scale, or at the largest below it at
    // which the survey fits the screen.
    void set_scale(const widgets::ScreenScale &scale, QSize screen);

    // Every box unchecked, the four main ones shown and the two groups hidden.
    void show_survey();
    // Shows or hides the two groups as "Emploi" and "Internet" are ticked, and
    // moves what follows them.
    void layout_survey();
    // The captions of the ticked boxes, shown or not, in the survey's order;
    // each of them is unchecked.
    QStringList take_ticked_purposes();
    // While the session starts: "Valider" and "Retour" cannot be pressed again.
    void set_waiting(bool waiting);

signals:
    void validated();
    void returned();

protected:
    // Escape is "Retour".
    void keyPressEvent(QKeyEvent *event) override;
    // The keyboard starts on the first purpose.
    void showEvent(QShowEvent *event) override;

private:
    QCheckBox *make_box(const char *name, const char *caption, int left);
    // The sixteen boxes in the order their purposes are recorded.
    std::array<QCheckBox *, 16> survey_order() const;
    void set_fonts();
    void place_buttons();

    QLabel *title_;
    QCheckBox *office_;     // "Bureautique"
    QCheckBox *employment_; // "Emploi"
    QCheckBox *internet_;   // "Internet"
    QCheckBox *others_;     // "Autres"
    std::array<QCheckBox *, 7> employment_group_;
    std::array<QCheckBox *, 5> internet_group_;
    QPushButton *validate_;
    QPushButton *back_;
    widgets::ScreenScale scale_;
};
