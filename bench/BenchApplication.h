// The benchmark program's one QApplication, made by the first window
// benchmark that runs (on the offscreen platform unless QT_QPA_PLATFORM says
// otherwise). Qt allows one per process: a second one, made and destroyed
// beside it, crashed the program at its exit.
#pragma once

#include <QApplication>

inline QApplication& BenchApplication()
{
    static int argc = 1;
    static char name[] = "tessaline-bench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication application(argc, argv);
    return application;
}
