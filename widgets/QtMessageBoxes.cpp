/*
 * Shows modal Qt information and critical boxes with only an OK button, titled with the
 * application name, over parent_.
 */
#include "widgets/QtMessageBoxes.h"

#include <QApplication>
#include <QMessageBox>

namespace widgets {

void QtMessageBoxes::show_message(const QString &text) {
    QMessageBox::information(parent_, QApplication::applicationName(), text, QMessageBox::Ok);
}

void QtMessageBoxes::show_error(const QString &text) {
    QMessageBox::critical(parent_, QApplication::applicationName(), text, QMessageBox::Ok);
}

} // namespace widgets
