// Placeholder of the window; its own behaviour is built later.
#pragma once

#include "platform/Form.h"

class TWindowODpreview : public TForm {
    Q_OBJECT
public:
    explicit TWindowODpreview(QWidget* owner = nullptr);
};
