# Start-up script of the spark application base: the simulation servers. Runs after the
# framework classes (oxygen/) and the application's compiled-in classes are registered.

new('oxygen/SceneServer', '/sys/server/scene')
new('oxygen/SimulationServer', '/sys/server/simulation')
new('oxygen/GameControlServer', '/sys/server/gamecontrol')

# Gives the game control server its command parser, created by class name.
def sparkSetParser(className)
  get('/sys/server/gamecontrol').initParser(className)
end

# Adds a scene importer, created by class name, to the scene server.
def sparkAddImporter(className)
  get('/sys/server/scene').initSceneImporter(className)
end

sparkSetParser('SexpParser')
sparkAddImporter('RubySceneImporter')
