#pragma once
// Files the window's tests scan: written through Qt, checked as they are written.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QtTest>

namespace tw::testing {

inline void WriteFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  QCOMPARE(file.write(bytes), bytes.size());
}

// Three sets of two equal files and one file alone.
inline void MakeTree(const QString& root) {
  WriteFile(root + "/a/one.txt", "first content");
  WriteFile(root + "/b/one-copy.txt", "first content");
  WriteFile(root + "/a/two.txt", "second content, longer");
  WriteFile(root + "/b/two-copy.txt", "second content, longer");
  WriteFile(root + "/a/three.bin", QByteArray(5000, 'x'));
  WriteFile(root + "/b/three-copy.bin", QByteArray(5000, 'x'));
  WriteFile(root + "/a/alone.txt", "nothing like it");
}

}  // namespace tw::testing
