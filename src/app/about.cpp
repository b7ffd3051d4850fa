#include "about.h"

#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

#include "AppIcon.h"

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("AboutBox"));
  setWindowTitle(QStringLiteral("О программе"));
  setFixedSize(417, 295);
  setModal(false);

  auto* panel = new QFrame(this);
  panel->setObjectName(QStringLiteral("Panel1"));
  panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  panel->setGeometry(8, 8, 401, 241);

  ProgramIcon = new QLabel(panel);
  ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
  ProgramIcon->setPixmap(AppIcon().pixmap(64, 64));
  ProgramIcon->setGeometry(16, 16, 64, 64);

  ProductName = new QLabel(QStringLiteral("Pagorin"), panel);
  ProductName->setObjectName(QStringLiteral("ProductName"));
  QFont title(QStringLiteral("Arial"));
  title.setPixelSize(16);
  title.setBold(true);
  title.setItalic(true);
  ProductName->setFont(title);
  ProductName->setGeometry(96, 24, 240, 24);

  Version = new QLabel(QStringLiteral("Версия 1.1b "), panel);
  Version->setObjectName(QStringLiteral("Version"));
  Version->setGeometry(96, 56, 240, 18);

  Edition = new QLabel(QStringLiteral("russian edition"), panel);
  Edition->setObjectName(QStringLiteral("Edition"));
  QFont small = font();
  small.setPointSize(7);
  Edition->setFont(small);
  Edition->setAlignment(Qt::AlignRight | Qt::AlignTop);
  Edition->setGeometry(260, 8, 132, 16);

  auto* about = new QLabel(QStringLiteral("Просмотр и редактирование отсканированных страниц документов, "
                                          "режим «псевдотекст»: разбиение страницы на регионы и области."),
                           panel);
  about->setWordWrap(true);
  about->setGeometry(16, 100, 372, 60);

  Notice = new QLabel(QStringLiteral("Программа работает только с файлами: изображения страниц, "
                                     "файлы списков регионов и областей, изображения ключевых слов."),
                      panel);
  Notice->setObjectName(QStringLiteral("Notice"));
  Notice->setWordWrap(true);
  Notice->setGeometry(16, 180, 372, 48);

  OKButton = new QPushButton(QStringLiteral("OK"), this);
  OKButton->setObjectName(QStringLiteral("OKButton"));
  OKButton->setDefault(true);
  OKButton->setGeometry(171, 260, 75, 25);
  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
}
