#pragma once

class QWidget;

namespace widgets {

// Makes a screen's controls usable without a mouse and readable by a screen
// reader: each control without an accessible name takes its caption (a
// button's text, or the text of the label it is the buddy of), and push
// buttons take Enter as well as Space while they have the focus.
void prepare_for_keyboard(QWidget *screen);
// Only the accessible names: for a screen that never takes the keyboard.
void name_for_screen_readers(QWidget *screen);

} // namespace widgets
