// placeholder until the run input lands
