#include "mainwindow/Form1.h"
#include "platform/qt/Application.h"

int main(int argc, char* argv[]) {
  quendrel::TApplication application(argc, argv);
  application.CreateForm<quendrel::TForm1>();
  return application.Run();
}
