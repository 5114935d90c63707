#ifndef KORVANTI_APP_PLUGIN_H
#define KORVANTI_APP_PLUGIN_H

namespace zeitgeist {
class Zeitgeist;
}

namespace plugin {

/**
 * Registers the simulator classes compiled into the program at the root of the class registry,
 * so that scripts and the agent create them by their plain names ("SexpParser").
 */
class Plugin {
public:
    explicit Plugin(zeitgeist::Zeitgeist& zg);
    virtual ~Plugin() = default;
};

}  // namespace plugin

#endif
