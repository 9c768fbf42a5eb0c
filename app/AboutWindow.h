// Placeholder of the window; its own behaviour is built later.
#pragma once

#include "platform/Form.h"

class TWindowAbout : public TForm {
    Q_OBJECT
public:
    explicit TWindowAbout(QWidget* owner = nullptr);
};
