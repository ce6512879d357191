#include <QtTest>

class TWindowTest : public QObject {
  Q_OBJECT
 private slots:
  void placeholder() {}
};

QTEST_MAIN(TWindowTest)
#include "window_test.moc"
