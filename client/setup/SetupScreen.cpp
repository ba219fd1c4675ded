#include "client/setup/SetupScreen.h"

SetupScreen::SetupScreen(QWidget *parent) : QFrame(parent) {
    setObjectName("Parametrage");
}
