#ifndef KORVANTI_APP_PLUGIN_H
#define KORVANTI_APP_PLUGIN_H

namespace zeitgeist {
class Core;
class Zeitgeist;
}  // namespace zeitgeist

namespace plugin {

/**
 * Registers the simulator classes compiled into the program at the root of the class registry,
 * so that scripts and the agent create them by their plain names ("SexpParser").
 */
class Plugin {
public:
    explicit Plugin(zeitgeist::Zeitgeist& zg);
    /** The same registration with a core made without the application (tests). */
    explicit Plugin(zeitgeist::Core& core);
    virtual ~Plugin() = default;
};

}  // namespace plugin

#endif
