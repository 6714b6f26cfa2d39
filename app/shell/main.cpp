// The program Quarvis.

#include "app/shell/quarvisapp.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication qapp(argc, argv);
    CQuarvisApp theApp;
    // A failed start ends the program with exit code 0, before the event loop runs.
    if (!theApp.InitInstance())
        return 0;
    return theApp.Run();
}
