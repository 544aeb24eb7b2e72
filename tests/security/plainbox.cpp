// SPDX-License-Identifier: MIT
// A message box of Qt's showing its text as plain text, for comparing the editor's boxes against:
// plainbox critical|warning TITLE TEXT. Ends when the box is answered.
#include <QApplication>
#include <QMessageBox>
#include <QString>

#include <cstring>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 4)
        return 2;
    const QMessageBox::Icon icon =
        std::strcmp(argv[1], "critical") == 0 ? QMessageBox::Critical : QMessageBox::Warning;
    QMessageBox box(icon, QString::fromUtf8(argv[2]), QString::fromUtf8(argv[3]), QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.exec();
    return 0;
}
