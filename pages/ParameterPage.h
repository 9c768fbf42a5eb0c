// Placeholder of the parameter page template; its own behaviour is built later.
#pragma once

#include "pages/PageTable.h"
#include "pages/PollTarget.h"
#include "platform/Form.h"

class ParameterPage : public TForm {
    Q_OBJECT
public:
    explicit ParameterPage(const PageDescriptor& descriptor, QWidget* owner = nullptr);
    ~ParameterPage() override;
    void FormCreate() override;
    void LoadLanguage() override;

    const PageDescriptor& Descriptor() const { return m_descriptor; }
    PollTarget& Target() { return m_target; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    const PageDescriptor& m_descriptor;
    PollTarget m_target;
};
