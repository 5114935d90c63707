# Start-up script of the spark application base: the simulation servers. Runs after the
# framework classes (oxygen/) and the application's compiled-in classes are registered.

new('oxygen/SceneServer', '/sys/server/scene')
new('oxygen/SimulationServer', '/sys/server/simulation')
new('oxygen/GameControlServer', '/sys/server/gamecontrol')
new('oxygen/MonitorServer', '/sys/server/monitor')

# Gives the game control server its command parser, created by class name.
def sparkSetParser(className)
  get('/sys/server/gamecontrol').initParser(className)
end

# Adds a scene importer, created by class name, to the scene server.
def sparkAddImporter(className)
  get('/sys/server/scene').initSceneImporter(className)
end

# Serves league monitors on 127.0.0.1 at the port of 'Monitor.Port' (3200 when not set). Only
# debug mode calls it: with a network node the league server serves the monitors.
def sparkStartMonitor
  get('/sys/server/monitor').startListening()
end

# Adds a monitor item, created by class name, to the monitor server.
def sparkAddMonitorItem(className)
  get('/sys/server/monitor').registerMonitorItem(className)
end

sparkSetParser('SexpParser')
sparkAddImporter('RubySceneImporter')

# The active scene with its physics: the ODE world and the scene's top-level collision space.
new('oxygen/Scene', '/usr/scene')
new('oxygen/World', '/usr/scene/world')
new('oxygen/Space', '/usr/scene/space')
