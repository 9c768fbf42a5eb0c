#include "pages/ParameterPage.h"

#include "app/LanguageLoader.h"
#include "app/MainWindow.h"
#include "app/Windows.h"

ParameterPage::ParameterPage(const PageDescriptor& descriptor, QWidget* owner)
    : TForm(QString::fromUtf8(descriptor.FormName.data(), descriptor.FormName.size()),
            QString::fromUtf8(descriptor.ClassName.data(), descriptor.ClassName.size()), owner),
      m_descriptor(descriptor)
{
    m_target.PageCode = descriptor.PageCode;
    SetClientSize(descriptor.ClientWidth, descriptor.ClientHeight);
    PollTargets[descriptor.PageOrder - 1] = &m_target;
}

ParameterPage::~ParameterPage() { PollTargets[m_descriptor.PageOrder - 1] = nullptr; }

void ParameterPage::FormCreate() { LoadLanguage(); }

void ParameterPage::LoadLanguage()
{
    LoadWindowLanguage(std::string(m_descriptor.LanguageFile),
                       {{std::string(m_descriptor.FormName), [this](const QString& caption) { setWindowTitle(caption); }}},
                       MainWindow);
}

void ParameterPage::showEvent(QShowEvent* event)
{
    TForm::showEvent(event);
    m_target.Showing = true;
}

void ParameterPage::hideEvent(QHideEvent* event)
{
    m_target.Showing = false;
    TForm::hideEvent(event);
}
