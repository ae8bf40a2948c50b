#pragma once

#include <QDialog>

// The About window "Info": the program's name, its version line, its makers and two pictures.
// Modeless; it lives on its own, without a parent, so that it can stay open after the main window.
class AboutWindow : public QDialog {
    Q_OBJECT

public:
    explicit AboutWindow(QWidget *parent = nullptr);
};
