#include "Dialogs.h"

#include "textpaint/CommentPainter.h"

TFileDialog::TFileDialog(QObject* owner, const char* name, TFileDialogSpec::TKind kind, const QString& defaultExt,
                         std::vector<std::pair<QString, QString>> filters)
    : QObject(owner) {
  setObjectName(QString::fromLatin1(name));
  Spec.Kind = kind;
  Spec.DefaultExt = defaultExt;
  Spec.Filters = std::move(filters);
}

bool TFileDialog::Execute(QWidget* parent) {
  TFileDialogSpec spec = Spec;
  spec.FileName = FileName;
  const auto answer = Platform().RunFileDialog(parent, spec);
  if (!answer) return false;
  FileName = *answer;
  return true;
}

TFontDialog::TFontDialog(QObject* owner, const char* name) : QObject(owner) {
  setObjectName(QString::fromLatin1(name));
  // The comment font's default face and size, which every desktop has.
  Font = CommentDialogFont(TCommentFont{});
}

bool TFontDialog::Execute(QWidget* parent) {
  const auto answer = Platform().RunFontDialog(parent, Font);
  if (!answer) return false;
  Font = *answer;
  return true;
}

TPrintDialog::TPrintDialog(QObject* owner, const char* name) : QObject(owner) { setObjectName(QString::fromLatin1(name)); }

bool TPrintDialog::Execute(QWidget* parent, QPrinter& printer) { return Platform().RunPrintDialog(parent, printer); }

std::vector<std::pair<QString, QString>> DocumentFilters() {
  return {{QStringLiteral("All supported formats"), QStringLiteral("*.BMP;*.GIF;*.JPG;*.PCX;*.TIF")},
          {QStringLiteral("TIFF"), QStringLiteral("*.TIF")},
          {QStringLiteral("BMP"), QStringLiteral("*.BMP")},
          {QStringLiteral("JPEG"), QStringLiteral("*.JPG")},
          {QStringLiteral("GIF"), QStringLiteral("*.GIF")},
          {QStringLiteral("PCX"), QStringLiteral("*.PCX")}};
}
