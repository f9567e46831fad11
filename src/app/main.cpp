/*
 * The process entry point, which hands its arguments straight to run().
 */
#include "app/app.h"

int main(int argc, char** argv) { return sf::cli::run(argc, argv); }
