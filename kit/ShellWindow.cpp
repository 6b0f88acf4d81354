#include "ShellWindow.h"

ShellWindow::ShellWindow(QWidget *parent)
    : QMainWindow(parent)
{
}
