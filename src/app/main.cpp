#include "app/app.h"

int main(int argc, char** argv) { return sf::app::run(argc, argv); }
