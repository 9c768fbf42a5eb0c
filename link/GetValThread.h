// Placeholder of the value polling thread; its own behaviour is built later.
#pragma once

class GetVal {
public:
    void Start() {}
    void Stop() {}
};
