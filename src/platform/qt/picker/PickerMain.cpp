// The gallery's file dialog, in a process of its own: the game runs on QGuiApplication and
// so never maps Qt Widgets; only this short-lived program does, while a picture is chosen.
//   whovote-picker TITLE FILTER FOLDER
// prints the chosen file (UTF-8) and a newline, or nothing when cancelled; exit status 0 either
// way. WHOVOTE_PICKER_SELECT=FILE chooses FILE as soon as the dialog shows (tests).

#include <QApplication>
#include <QFileDialog>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("whovote"));
    const QStringList args = QApplication::arguments();
    if (args.size() != 4) {
        std::fputs("usage: whovote-picker TITLE FILTER FOLDER\n", stderr);
        return 2;
    }
    QFileDialog dialog(nullptr, args[1], args[3], args[2]);
    dialog.setFileMode(QFileDialog::ExistingFile);
    const QString select = qEnvironmentVariable("WHOVOTE_PICKER_SELECT");
    if (!select.isEmpty()) {
        QTimer::singleShot(0, &dialog, [&dialog, select] {
            dialog.selectFile(select);
            static_cast<QDialog&>(dialog).accept();  // as the Open button does
        });
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return 0;
    const QByteArray file = dialog.selectedFiles().first().toUtf8();
    std::fwrite(file.constData(), 1, static_cast<size_t>(file.size()), stdout);
    std::fputc('\n', stdout);
    return 0;
}
