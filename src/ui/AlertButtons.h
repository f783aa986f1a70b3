#pragma once

class QMessageBox;

// Lays a question's buttons out as the Mac lays out an alert: any extra button (the details
// one) at the leading edge, "Cancel" next, the confirming button at the trailing edge, whatever
// its role. The caller makes the confirming button the default.
void layOutAlertButtons(QMessageBox* box);
