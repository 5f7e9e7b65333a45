// The sky image with six clouds drifting right and wrapping round.
#pragma once

#include <vector>

struct Cloud {
    float x = 0.0f;  // centre of the base block
    float y = 0.0f;  // top of the base block
    float speed = 0.0f;
    float scale = 1.0f;
};

class Background {
public:
    Background();

    void update(float dt);
    void draw() const;

    std::vector<Cloud> clouds;
};
