# Bootstrap script of the zeitgeist core, run once per core before any other script.
#
# The script API that the core defines for every script:
#   new(className, path)  creates a node of a registered class ('oxygen/SimulationServer',
#                         'korvan/WalkTo', 'SexpParser') at an absolute path; missing directories
#                         on the way are created. Returns a node reference, or nil.
#   get(path)             the node at an absolute path as a node reference, or nil.
#   setVar(name, value)   sets the script variable 'Group.Name' (Integer, Float, true, false or
#                         String); the C++ side reads it with ScriptServer::GetVariable.
#   getVar(name)          the variable's value, or nil when it is not set.
#   updateCachedAllNodes  refreshes the cached node references of every node of the tree.
# A node reference calls the script functions of the node's class and of its declared base
# classes by name: get('/sys/server/trainserver').init('SomeSystem').

# Sets 'Soccer.<name>', the group of the soccer rules and field dimensions.
def addSoccerVar(name, value)
  setVar("Soccer.#{name}", value)
end
