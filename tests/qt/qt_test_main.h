#pragma once
// One program runs every test class of the window: each file registers its class with
// TW_QT_TEST_CLASS, and the file that holds main uses TW_QT_TEST_MAIN. Function names given
// on the command line pick the classes that have them.
#include <QApplication>
#include <QtTest>
#include <functional>
#include <memory>
#include <vector>

namespace tw::testing {

using TQtTestFactory = std::function<std::unique_ptr<QObject>()>;

inline std::vector<TQtTestFactory>& QtTestClasses() {
  static std::vector<TQtTestFactory> classes;
  return classes;
}

struct TQtTestRegistration {
  explicit TQtTestRegistration(TQtTestFactory factory) { QtTestClasses().push_back(std::move(factory)); }
};

// The names of test functions on a command line, without their data tags.
inline QStringList RequestedFunctions(int argc, char** argv) {
  static const QStringList kTakesValue = {"-o", "-maxwarnings", "-eventdelay", "-keydelay", "-mousedelay", "-seed", "-repeat"};
  QStringList names;
  for (int i = 1; i < argc; ++i) {
    const QString arg = QString::fromLocal8Bit(argv[i]);
    if (arg.startsWith('-')) {
      if (kTakesValue.contains(arg)) ++i;
      continue;
    }
    names << arg.section(':', 0, 0);
  }
  return names;
}

inline bool HasFunctions(const QObject& test, const QStringList& names) {
  for (const QString& name : names) {
    if (test.metaObject()->indexOfMethod(QMetaObject::normalizedSignature((name + "()").toUtf8().constData())) < 0) return false;
  }
  return true;
}

inline int RunQtTests(QObject& first, int argc, char** argv) {
  std::vector<std::unique_ptr<QObject>> others;
  for (const TQtTestFactory& make : QtTestClasses()) others.push_back(make());
  std::vector<QObject*> all{&first};
  for (const auto& test : others) all.push_back(test.get());
  const QStringList names = RequestedFunctions(argc, argv);
  int status = 0;
  for (QObject* test : all) {
    if (!HasFunctions(*test, names)) continue;
    status |= QTest::qExec(test, argc, argv);
  }
  return status;
}

}  // namespace tw::testing

#define TW_QT_TEST_CLASS(Class)                                                  \
  namespace {                                                                    \
  const ::tw::testing::TQtTestRegistration kRegister##Class(                     \
      [] { return std::unique_ptr<QObject>(std::make_unique<Class>()); });       \
  }

#define TW_QT_TEST_MAIN(Class)                                   \
  int main(int argc, char** argv) {                              \
    QApplication app(argc, argv);                                \
    app.setAttribute(Qt::AA_Use96Dpi, true);                     \
    Class test;                                                  \
    QTEST_SET_MAIN_SOURCE_PATH                                   \
    return ::tw::testing::RunQtTests(test, argc, argv);          \
  }
